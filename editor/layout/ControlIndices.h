#pragma once
// The indices of the editor controls that the plug-in addresses after the editor construction
// recorded them; -1 until then. Every use goes through a checked lookup, since the editor can
// be closed or rebuilt at another scale.

struct ControlIndices {
  static constexpr int kNumOut = 18;
  static constexpr int kNumMeters = 15;

  int mPreGainControlIdx = -1;
  int mBackgroundControlIdx = -1;
  int mILCaptionControlIdx = -1;
  int mSLCaptionControlIdx = -1;
  int mMLCaptionControlIdx = -1;
  int mTimeCaptionControlIdx = -1;
  int mRangeCaptionControlIdx = -1;
  int mPeakCaptionControlIdx = -1;
  int mILValueControlIdx = -1;
  int mILAlertCountControlIdx = -1;
  int mILSubValueControlIdx = -1;
  int mSLValueControlIdx = -1;
  int mSLAlertCountControlIdx = -1;
  int mSLMaxControlIdx = -1;
  int mMLValueControlIdx = -1;
  int mMLMaxControlIdx = -1;
  int mTimeValueControlIdx = -1;
  int mRangeValueControlIdx = -1;
  int mRangeLowControlIdx = -1;
  int mRangeHighControlIdx = -1;
  int mRangeSubValueControlIdx = -1;
  int mPeakValueControlIdx = -1;
  int mPeakAlertCountControlIdx = -1;
  int mILUnitControlIdx = -1;
  int mSLUnitControlIdx = -1;
  int mMLUnitControlIdx = -1;
  int mTimeFormatControlIdx = -1;
  int mRangeUnitControlIdx = -1;
  int mPeakUnitControlIdx = -1;
  int mILLedControlIdx = -1;
  int mSLLedControlIdx = -1;
  int mMLLedControlIdx = -1;
  int mRangeLedControlIdx = -1;
  int mPeakLedControlIdx = -1;
  // One per "OUT:" parameter, in the order kOut_IL, kOut_SL, kOut_ML, kOut_LRA, kOut_PLR,
  // kOut_PSR, kOut_DialogPercentage, kOut_DialogPresence, kOut_PeakTP, kOut_SL_Max,
  // kOut_ML_Max, kOut_LRA_Low, kOut_LRA_High, kOut_PeakTP_Max and the four alert flags.
  int mOutControlIdx[kNumOut] = {-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int mDialogFrameControlIdx = -1;
  int mILPanelControlIdx = -1;
  int mCeilingUnitControlIdx = -1;
  // [0] SL/ML scale, [1] SL meter, [2] ML meter, [3] range bar, [4] peak scale, [5..14] the
  // channel peak meters 1 to 10.
  int mMeterControlIdx[kNumMeters] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int mSetupTabsControlIdx = -1;
  int mReadoutPanelControlIdx = -1;
  int mGUI1PanelIdx = -1;
  int mGUI2PanelIdx = -1;
  // The file selectors whose file names the export and colour-scheme commands read, one per
  // ExportSelector slot; the editor construction records each one it places.
  enum ExportSelector {
    kCsvExportSelector = 0,
    kLogExportSelector,
    kReadoutLoadSelector,
    kReadoutSaveSelector,
    kLmLoadSelector,
    kLmSaveSelector,
    kPkLoadSelector,
    kPkSaveSelector,
    kNumExportSelectors
  };
  int mExportSelectorIdx[kNumExportSelectors] = {-1, -1, -1, -1, -1, -1, -1, -1};

  static constexpr int kLoudnessScale = 0;
  static constexpr int kSLMeter = 1;
  static constexpr int kMLMeter = 2;
  static constexpr int kRangeBar = 3;
  static constexpr int kPeakScale = 4;
  static constexpr int kFirstPeakMeter = 5;
};
