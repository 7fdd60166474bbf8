#pragma once
// IParam: one plug-in parameter with its kind, value, range, step, shape,
// default, display precision, texts and flags, and the conversions between plain and
// normalised values. The record has no lock: the plug-in base guards value changes.
//
// Non-finite inputs: a NaN is not a number and never becomes a value. The conversions treat a
// NaN input as "unreadable" and answer with the current value (FromNormalized,
// FromNormalizedRaw) or its normalised form (ToNormalized); SetPlainClamped refuses NaN and
// infinities. Infinite normalised inputs clamp to 0 or 1 like any other out-of-range value.
#include <deque>
#include <string>
#include <vector>

class IParam {
 public:
  enum EParamKind { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

  // Texts (name, label, group, display texts) hold at most this many bytes; longer texts are
  // cut (never inside a UTF-8 sequence).
  static constexpr int kMaxTextBytes = 31;
  // Room that FormatValueText's caller provides (at least), terminating zero included.
  static constexpr int kValueTextSize = 32;
  static constexpr int kMaxDecimals = 6;

  struct DisplayText {
    int mValue = 0;
    std::string mText;
  };
  struct ValPair {
    double value = 0.0;
    double normalized = 0.0;
  };
  // Piecewise-linear mapping between plain and normalised values.
  struct ICustomShape {
    std::vector<ValPair> mPoints;  // sorted ascending in both members
    ValPair mLo;                   // lowest point
    ValPair mHi;                   // highest point
    int NumPoints() const { return static_cast<int>(mPoints.size()); }
  };

  IParam() = default;

  // Set-up. Each keeps a kind that is already set.
  void SetupEnum(const char* name, int defaultIdx, int nEnums, const char* label = "",
                 const char* group = "");
  void SetupInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
                const char* group = "");
  // shape 0.0 keeps the current shape; so does a negative or non-finite shape.
  void SetupDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                   const char* label = "", const char* group = "", double shape = 1.0);
  // Installs a custom shape: a piecewise-linear map from the normalized position to the
  // normalized value through the given points. The points must be finite and strictly ascending
  // in both members; otherwise false and nothing changes. An empty list removes the custom shape.
  bool SetCustomShape(const std::vector<ValPair>& points);

  // Appends {value, text}; returns the stored text (stable for the record's life).
  const char* AddDisplayText(int value, const char* text);

  // Values.
  void SetFromNormalized(double n) { mValue = FromNormalized(n); }
  double FromNormalized(double n) const;
  double ToNormalized(double value) const;
  double NormalizedValue() const { return ToNormalized(mValue); }
  double FromNormalizedRaw(double n) const;
  // mValue := value clamped to [mMin, mMax]; a non-finite value is refused (false, the value
  // stays). This is how stored state and preset values are applied.
  bool SetPlainClamped(double value);
  double Clamp(double value) const;

  // Texts.
  // Writes the value text into out, which has room for kValueTextSize bytes: at most 31
  // characters and a terminating zero, in the C locale whatever the process locale is.
  void FormatValueText(double value, bool isNormalized, char* out, bool withDisplayText) const;
  // The same text as a string.
  std::string ValueText(double value, bool isNormalized, bool withDisplayText) const;
  const char* GetDisplayTextForValue(int value) const;
  const char* NameText() const { return mName.c_str(); }
  const char* UnitLabelText() const;
  int DisplayTextCount() const { return static_cast<int>(mDisplayTexts.size()); }
  // idx must lie in [0, count); outside it gives "" (and valueOut untouched).
  const char* DisplayTextAt(int idx, int* valueOut) const;
  bool FindDisplayTextValue(const char* text, int* valueOut) const;

  // Fields, public: the rest of the framework and the plug-in read them directly.
  int mKind = kTypeNone;
  double mValue = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  bool mUseCustomShape = false;
  int mDecimals = 0;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  bool mShowNegated = false;
  bool mAutomatable = true;
  ICustomShape mCustomShape;
  bool mInPreset = true;
  // A deque keeps the stored texts in place while more are added.
  std::deque<DisplayText> mDisplayTexts;

  // Number of decimals of a step.
  static int DecimalsOfStep(double step);

 private:
  void SetTexts(const char* name, const char* label, const char* group);
  double CustomToPlain(double n) const;
  double CustomToNormalized(double v) const;
  // The display text of v truncated toward zero, or null when v is outside the int range,
  // not a number, or has no text.
  const DisplayText* TextForTruncated(double v) const;
};
