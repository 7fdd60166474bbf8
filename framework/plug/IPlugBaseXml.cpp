// IPlugBase: presets as XML, in a state's parameter text and in preset files, read and written
// through classic TinyXML.
//
// Readers validate a whole document before they change anything: a text or file that fails a
// test (wrong product, a stray element in the parameter list, ...) leaves every parameter, the
// preset names and the caller's out-strings as they were, and says why, with the document's
// own texts shown as kvplug::ShownText shows them. Numbers are printed and read in the C
// locale; a parameter's "Param" whose "val" is missing, not a number in full ("1.5x", "nanx"),
// not finite ("nan", "inf", 1e999) or too small to be held (1e-400) refuses the document like
// any other damage. A "Param" whose name matches no parameter is skipped, whatever its "val".
// Texts are written as valid UTF-8 (see kvplug::ToValidUtf8), so that every text written reads
// back.
#include <tinyxml.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "framework/plug/AtomicFile.h"
#include "framework/plug/IPlugBase.h"
#include "framework/plug/PlugText.h"
#include "framework/plug/PlugTrace.h"
#include "framework/plug/XmlGuard.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::string ElementText(const TiXmlElement* e) {
  const char* t = e->GetText();
  return t ? t : "";
}

// A text of the document in a reason, quoted, as a message may show it.
std::string Shown(const std::string& text) {
  std::string quoted(1, '"');
  quoted.append(kvplug::ShownText(text)).push_back('"');
  return quoted;
}

// Why a "val" text that ParseWholeDouble did not read is no value, after "has the value ...,".
const char* UnreadableBecause(kvplug::NumberParse r) {
  switch (r) {
    case kvplug::NumberParse::kNonFinite: return "which is not finite";
    case kvplug::NumberParse::kUnderflow: return "which is too close to 0 to be held as a number";
    case kvplug::NumberParse::kNotANumber:
    case kvplug::NumberParse::kOk: break;
  }
  return "which is no number";
}

// A new element linked under parent at once, so that the tree owns it before anything else
// can fail (an allocation that fails later leaves no element outside the tree).
TiXmlElement* AppendElement(TiXmlNode* parent, const char* name) {
  return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void AddTextChild(TiXmlElement* parent, const char* name, const std::string& text) {
  TiXmlElement* e = AppendElement(parent, name);
  const std::string valid = kvplug::ToValidUtf8(text);
  e->LinkEndChild(new TiXmlText(valid));
}

// Prints doc as the buffer form (four blanks, line feed) and appends length and text.
bool AppendDocument(const TiXmlDocument& doc, IByteBuffer* chunk) {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  const std::string& text = printer.Str();
  if (text.empty()) return false;
  // Both parts fit, or nothing is appended.
  if (text.size() > static_cast<std::size_t>(INT_MAX) - 4 ||
      static_cast<int>(text.size()) > INT_MAX - 4 - chunk->Size())
    return false;
  const int length = static_cast<int>(text.size());
  chunk->Reserve(chunk->Size() + 4 + length);
  return chunk->Put(static_cast<std::int32_t>(length)) && chunk->Append(text.data(), length);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building and checking documents

void IPlugBase::BuildPresetDocument(TiXmlDocument* doc, const std::string& vendor,
                                    const std::string& product, const std::string& version,
                                    const std::string* data, const char* presetName,
                                    std::span<const double> values, bool presetParamsOnly) const {
  doc->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* root = AppendElement(doc, "PresetXMLTree");
  root->SetAttribute("version", "1");
  AddTextChild(root, "PluginVendor", vendor);
  AddTextChild(root, "PluginName", product);
  AddTextChild(root, "PluginVersion", version);
  if (data) AddTextChild(root, "Data", *data);
  TiXmlElement* preset = AppendElement(root, "Preset");
  preset->SetAttribute("name", kvplug::ToValidUtf8(presetName ? presetName : ""));
  TiXmlElement* parameter = AppendElement(preset, "Parameter");
  for (int i = 0; i < NParams() && static_cast<std::size_t>(i) < values.size(); ++i) {
    const IParam& p = *mParams[static_cast<std::size_t>(i)];
    if (presetParamsOnly && !p.mInPreset) continue;
    const double v = values[static_cast<std::size_t>(i)];
    KV_TRACE("SerializeParams2XMLString", "%d %s %f", i, p.mName.c_str(), v);
    TiXmlElement* param = AppendElement(parameter, "Param");
    param->SetAttribute("name", kvplug::ToValidUtf8(p.mName));
    param->SetAttribute("val", kvplug::FormatFixed(v, 6));
  }
}

bool IPlugBase::ReadPresetDocument(const TiXmlDocument& doc, const std::string& vendor,
                                   const std::string& product, bool presetParamsOnly,
                                   bool emptyNameMatches, PresetTextContent* out,
                                   std::string* why) const {
  const auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
  if (!root) return refuse("it has no \"PresetXMLTree\" element");
  const TiXmlElement* vendorEl = root->FirstChildElement("PluginVendor");
  if (!vendorEl) return refuse("it has no \"PluginVendor\" element");
  if (ElementText(vendorEl) != vendor)
    return refuse("its vendor is " + Shown(ElementText(vendorEl)) + ", not \"" + vendor + "\"");
  const TiXmlElement* nameEl = root->FirstChildElement("PluginName");
  if (!nameEl) return refuse("it has no \"PluginName\" element");
  if (ElementText(nameEl) != product)
    return refuse("its product is " + Shown(ElementText(nameEl)) + ", not \"" + product + "\"");
  // "PluginVersion" must be there; its text is not compared.
  if (!root->FirstChildElement("PluginVersion"))
    return refuse("it has no \"PluginVersion\" element");
  const TiXmlElement* presetEl = root->FirstChildElement("Preset");
  if (!presetEl) return refuse("it has no \"Preset\" element");
  const TiXmlAttribute* first = presetEl->FirstAttribute();
  if (!first || std::strcmp(first->Name(), "name") != 0)
    return refuse("its \"Preset\" element does not begin with a \"name\" attribute");

  PresetTextContent content;
  content.presetName = first->Value();
  if (const TiXmlElement* dataEl = root->FirstChildElement("Data")) {
    content.hasData = true;
    content.data = ElementText(dataEl);
  }

  const TiXmlElement* parameterEl = presetEl->FirstChildElement("Parameter");
  if (!parameterEl || !parameterEl->FirstChild() || !parameterEl->FirstChild()->ToElement())
    return refuse("its \"Parameter\" element is missing or does not begin with an element");

  // The first parameter of each name in index order.
  std::unordered_map<std::string, int> byName;
  byName.reserve(mParams.size());
  for (int i = 0; i < NParams(); ++i) byName.emplace(mParams[static_cast<std::size_t>(i)]->mName, i);

  // Every "Param" the writer writes holds a finite value in full, so a known parameter's value
  // that is missing or unreadable is damage, and taking the rest would restore a mixture: the
  // whole document is refused, naming the element. A "Param" without a name, or with a name that
  // matches no parameter (compared exactly), names nothing this plug-in has and is skipped
  // whatever its value, which nothing reads; a parameter the document does not name keeps its
  // value, so that documents written after a parameter was added, or before one existed, stay
  // readable.
  int ordinal = 0;
  for (const TiXmlNode* node = parameterEl->FirstChild(); node; node = node->NextSibling()) {
    const TiXmlElement* e = node->ToElement();
    if (!e) continue;  // comments and other nodes are passed over
    ++ordinal;
    const std::string where = "\"Parameter\" element " + std::to_string(ordinal);
    if (std::strcmp(e->Value(), "Param") != 0)
      return refuse(where + " is a " + Shown(e->Value()) + ", not a \"Param\"");
    const char* name = e->Attribute("name");
    if (!name) continue;
    // Parameters without a name are written with an empty one; they are not matched by name.
    if (!*name && !emptyNameMatches) continue;
    const auto found = byName.find(name);
    if (found == byName.end()) continue;
    const std::string param = "parameter " + Shown(name);
    const char* text = e->Attribute("val");
    if (!text) return refuse(param + " has no \"val\" attribute");
    double v = 0.0;
    const kvplug::NumberParse r = kvplug::ParseWholeDouble(text, &v);
    if (r != kvplug::NumberParse::kOk)
      return refuse(param + " has the value " + Shown(text) + ", " + UnreadableBecause(r));
    const int idx = found->second;
    const IParam& p = *mParams[static_cast<std::size_t>(idx)];
    KV_TRACE("UnSerializeXMLString2Params", "%d %s %f", idx, p.mName.c_str(), v);
    if (presetParamsOnly && !p.mInPreset) continue;
    content.values.push_back(IParamValue{idx, v});
  }
  *out = std::move(content);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Buffer form

bool IPlugBase::SerializePresetParam2XMLString(std::span<const double> values, IByteBuffer* chunk,
                                               const char* presetName) {
  if (!chunk || values.size() < static_cast<std::size_t>(NParams())) return false;
  TiXmlDocument doc;
  BuildPresetDocument(&doc, mVendor, mPluginName, mPluginVersion, nullptr, presetName, values,
                      false);
  return AppendDocument(doc, chunk);
}

bool IPlugBase::SerializeParams2XMLString(IByteBuffer* chunk) {
  Lock lock(mPlugLock);
  if (!chunk) return false;
  if (!AllowsParamStateOp(3)) return true;
  const std::vector<double> values = CurrentValues();
  const std::string presetName = mPresets.empty() ? std::string() : mPresets.front()->mName;
  TiXmlDocument doc;
  BuildPresetDocument(&doc, mVendor, mPluginName, mPluginVersion, nullptr, presetName.c_str(),
                      values, false);
  return AppendDocument(doc, chunk);
}

int IPlugBase::ReadXmlParamSection(IByteBuffer* chunk, int startPos, bool presetParamsOnly,
                                   ParamSection* out, std::string* why) {
  const auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return 0;
  };
  if (!chunk) return refuse("there is no parameter text");
  std::int32_t length = 0;
  // Also refuses a negative startPos.
  if (chunk->Get(&length, startPos) < 0) return refuse("its text length is cut off");
  if (length <= 0) return refuse("its text length is 0 or negative");
  const int textPos = startPos + 4;  // cannot overflow: the length word fits
  // Checked by subtraction against what remains, so that nothing overflows.
  if (length > chunk->Size() - textPos) return refuse("its text runs past the end of the state");

  // The text is copied into a string (the parser needs its terminating zero) and cut at its
  // first zero byte by ParseXmlText.
  std::string text(reinterpret_cast<const char*>(chunk->Data()) + textPos,
                   static_cast<std::size_t>(length));
  TiXmlDocument doc;
  if (!kvplug::ParseXmlText(std::move(text), &doc)) return refuse("its text is no XML document");

  PresetTextContent content;
  if (!ReadPresetDocument(doc, mVendor, mPluginName, presetParamsOnly, false, &content, why))
    return 0;
  out->xml = true;
  out->rename = true;
  out->presetName = std::move(content.presetName);
  out->values = std::move(content.values);
  return textPos + length;
}

int IPlugBase::UnSerializeXMLString2Params(IByteBuffer* chunk, int startPos,
                                           bool presetParamsOnly) {
  Lock lock(mPlugLock);
  ParamSection section;
  std::string why;
  const int end = ReadXmlParamSection(chunk, startPos, presetParamsOnly, &section, &why);
  if (end <= 0) {
    NoteRestore(false, "the parameter text was refused: " + why);
    return 0;
  }
  // The whole text is valid: rename, apply and announce.
  ApplyParamSection(section);
  NoteRestore(true, "");
  return end;
}

// ---------------------------------------------------------------------------------------------
// Preset files

bool IPlugBase::SavePresetFile(const std::string& vendor, const std::string& name,
                               const std::string& version, std::string* folder,
                               const std::string& fileName, const std::string& ext,
                               std::string* presetName, bool presetParamsOnly, bool withData,
                               const std::string& data) {
  // An empty folder would make the path relative to the working directory.
  if (!folder || folder->empty()) return false;
  std::string preset = presetName ? *presetName : std::string();
  std::vector<double> values;
  {
    Lock lock(mPlugLock);
    if (preset.empty()) {
      const IPreset* current = GetPreset(mCurrentPresetIdx);
      preset = current ? current->mName : std::string();
    }
    values = CurrentValues();
  }
  if (presetName) *presetName = preset;
  folder->append(fileName);
  folder->append(ext);

  TiXmlDocument doc;
  BuildPresetDocument(&doc, vendor, name, version, withData ? &data : nullptr, preset.c_str(),
                      values, presetParamsOnly);
  // Written beside the old file and renamed over it: a crash or a full disk half-way leaves
  // the old file whole (the default preset file carries the user's defaults for every start).
  return kvplug::WriteFileAtomically(*folder, [&doc](std::FILE* f) { return doc.SaveFile(f); });
}

bool IPlugBase::CheckPresetFile(const std::string&, const std::string&, const std::string&,
                                const std::string& folder, const std::string& fileName,
                                const std::string& ext) {
  if (folder.empty()) return false;
  TiXmlDocument doc;
  return kvplug::LoadXmlFile(folder + fileName + ext, &doc);
}

bool IPlugBase::LoadPresetFile(const std::string& vendor, const std::string& name,
                               const std::string&, const std::string& folder,
                               const std::string& fileName, const std::string& ext,
                               std::string* presetNameOut, bool presetParamsOnly, bool withData,
                               std::string* dataOut) {
  if (folder.empty()) return false;
  // File work outside the mutex; the values are checked and set while holding it.
  TiXmlDocument doc;
  if (!kvplug::LoadXmlFile(folder + fileName + ext, &doc)) return false;
  Lock lock(mPlugLock);
  PresetTextContent content;
  if (!ReadPresetDocument(doc, vendor, name, presetParamsOnly, false, &content)) return false;
  for (const IParamValue& v : content.values)
    mParams[static_cast<std::size_t>(v.paramIdx)]->SetPlainClamped(v.value);
  if (presetNameOut) *presetNameOut = content.presetName;
  if (withData && content.hasData && dataOut) *dataOut = content.data;
  return true;
}

bool IPlugBase::LoadPresetFileToPreset(const std::string& vendor, const std::string& name,
                                       const std::string&, IPreset* preset,
                                       const std::string& folder, const std::string& fileName,
                                       const std::string& ext, bool presetParamsOnly) {
  if (!preset || folder.empty()) return false;
  TiXmlDocument doc;
  if (!kvplug::LoadXmlFile(folder + fileName + ext, &doc)) return false;
  Lock lock(mPlugLock);
  PresetTextContent content;
  if (!ReadPresetDocument(doc, vendor, name, presetParamsOnly, true, &content)) return false;
  // Defaults, then the values as read (not clamped: clamping happens when the preset is
  // applied). The record is built in a temporary and swapped in only on success.
  std::vector<double> values = DefaultValues();
  for (const IParamValue& v : content.values) values[static_cast<std::size_t>(v.paramIdx)] = v.value;
  return FillPresetRecord(preset, content.presetName.c_str(), values);
}
