// XML preset text in buffers.
#include <unistd.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "tests/support/FrameworkTestPlug.h"
#include "framework/plug/XmlGuard.h"

namespace {

// The exact bytes expected from a newly built XmlPlug. The comparison is of whole strings, so
// indentation, the blank before each "/>", six decimals and the final newline all count. The
// values -6, 1 and 4 are also the starting values that later tests check against after a refused
// read.
const char* const kGolden =
    "<?xml version=\"1.0\" ?>\n"
    "<PresetXMLTree version=\"1\">\n"
    "    <PluginVendor>Brindlecor</PluginVendor>\n"
    "    <PluginName>Korvanelle</PluginName>\n"
    "    <PluginVersion>2.0.13</PluginVersion>\n"
    "    <Preset name=\"empty 0\">\n"
    "        <Parameter>\n"
    "            <Param name=\"Gain\" val=\"-6.000000\" />\n"
    "            <Param name=\"Mode\" val=\"1.000000\" />\n"
    "            <Param name=\"Count\" val=\"4.000000\" />\n"
    "        </Parameter>\n"
    "    </Preset>\n"
    "</PresetXMLTree>\n";

// A document with the given inner part of "Parameter" and header overrides.
std::string Doc(const std::string& params, const std::string& product = "Korvanelle",
                const std::string& version = "2.0.13", const std::string& presetAttrs = "name=\"P\"",
                const std::string& vendor = "Brindlecor") {
  // Every argument goes in verbatim, without XML escaping. That lets a caller place character
  // references, comments or broken markup in the text, but a name with a quote or "&" must be
  // escaped by the caller. An empty presetAttrs gives a Preset element without attributes.
  return "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n<PluginVendor>" + vendor +
         "</PluginVendor>\n<PluginName>" + product + "</PluginName>\n<PluginVersion>" + version +
         "</PluginVersion>\n<Preset " + presetAttrs + ">\n<Parameter>" + params +
         "</Parameter>\n</Preset>\n</PresetXMLTree>\n";
}

// Builds the layout that UnserializeParams reads: a 4-byte length, then the text without a
// terminator. A text of 200 bytes gives a buffer of 204. The length comes from size(), so zero
// bytes inside the text are counted and copied too.
IByteBuffer Chunk(const std::string& text) {
  IByteBuffer b;
  b.Put(static_cast<std::int32_t>(text.size()));
  b.Append(text.data(), static_cast<int>(text.size()));
  return b;
}

// The inverse of Chunk, also used on what SerializeParams wrote. pos must be where a length field
// starts, with that many bytes following it.
std::string TextOf(const IByteBuffer& b, int pos = 0) {
  std::int32_t n = 0;
  // A buffer with no room for a length at pos gives the empty string, so a caller's comparison
  // fails instead of reading on.
  if (b.Get(&n, pos) < 0) return {};
  return std::string(reinterpret_cast<const char*>(b.Data()) + pos + 4, static_cast<std::size_t>(n));
}

// What a refused read must leave alone. The number of announcements is kept rather than the list,
// so a test can take a snapshot at any moment without clearing mChanged first.
struct Snapshot {
  double gain, mode, count;
  std::string preset0;
  std::size_t announced;
};
Snapshot Snap(const XmlPlug& p) {
  return {p.GetParam(0)->mValue, p.GetParam(1)->mValue, p.GetParam(2)->mValue,
          p.GetPreset(0)->mName, p.mChanged.size()};
}
// Compares doubles exactly on purpose: a value that was not touched is identical to the last bit.
// The count of announcements also catches a read that sets the same values again and reports them.
void ExpectUnchanged(const XmlPlug& p, const Snapshot& s) {
  EXPECT_EQ(p.GetParam(0)->mValue, s.gain);
  EXPECT_EQ(p.GetParam(1)->mValue, s.mode);
  EXPECT_EQ(p.GetParam(2)->mValue, s.count);
  EXPECT_EQ(p.GetPreset(0)->mName, s.preset0);
  EXPECT_EQ(p.mChanged.size(), s.announced);
}

TEST(XmlText, GoldenTextAsTinyXmlPrintsIt) {
  XmlPlug plug;
  IByteBuffer chunk;
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  EXPECT_EQ(TextOf(chunk), kGolden);
  // Rules out a terminator or padding after the text, which the comparison of TextOf alone would
  // not notice because it stops at the stored length.
  EXPECT_EQ(chunk.Size(), 4 + static_cast<int>(std::string(kGolden).size()));
}

TEST(XmlText, RoundTrip) {
  XmlPlug plug;
  plug.GetParam(0)->mValue = -12.3456789;
  plug.GetParam(1)->mValue = 2;
  plug.GetParam(2)->mValue = 9;
  // The name holds each kind of character that needs escaping, plus one complete and one broken
  // character reference. TinyXML's own encoder lets "&#x" sequences through unescaped, so "&#x41;"
  // would come back as "A" unless the writer deals with it.
  plug.SetPresetName(0, "A \"quoted\" <name> & more &#x41; &#xZZ");
  IByteBuffer chunk;
  chunk.Put(static_cast<std::int32_t>(77));  // the text need not start the buffer
  // SerializeParams appends to the buffer. The 77 fills bytes 0 to 3, so the length field is at 4,
  // the position the read below starts from.
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  // Every value and the name are changed before reading, so that a match afterwards can only come
  // from the text.
  plug.GetParam(0)->mValue = 0;
  plug.GetParam(1)->mValue = 0;
  plug.GetParam(2)->mValue = 0;
  plug.SetPresetName(0, "other");
  plug.mChanged.clear();
  // The result is the position just after the text, not the number of bytes read. Here that is the
  // end of the buffer, although reading started at 4.
  EXPECT_EQ(plug.UnserializeParams(&chunk, 4, false), chunk.Size());
  EXPECT_EQ(plug.GetParam(0)->mValue, -12.345679);  // six printed decimals
  EXPECT_EQ(plug.GetParam(1)->mValue, 2);
  EXPECT_EQ(plug.GetParam(2)->mValue, 9);
  EXPECT_EQ(plug.GetPreset(0)->mName, "A \"quoted\" <name> & more &#x41; &#xZZ");
  EXPECT_EQ(plug.mChanged, (std::vector<int>{0, 1, 2}));
}

TEST(XmlText, NamesThatAreNotUtf8StillReadBack) {
  // A stray lead byte before the closing quote used to make the written text unreadable.
  XmlPlug plug;
  // In UTF-8, 0xE9 announces a sequence of three bytes. A reader that trusts it would take the
  // closing quote of the attribute as part of the character.
  plug.SetPresetName(0, "Caf\xE9");
  IByteBuffer chunk;
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  plug.SetPresetName(0, "other");
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), chunk.Size());
  EXPECT_EQ(plug.GetPreset(0)->mName, "Caf\xC3\xA9");  // read as Latin-1
  // The two-byte and four-byte sequences are complete and stay as they are. The last two bytes
  // begin a three-byte sequence that never ends, so each is taken as one Latin-1 character: E2
  // becomes C3 A2 and 82 becomes C2 82.
  plug.SetPresetName(0, "ok \xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82");  // valid kept, cut one mended
  chunk.Clear();
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), chunk.Size());
  EXPECT_EQ(plug.GetPreset(0)->mName, "ok \xC3\xA9 \xF0\x9F\x98\x80 \xC3\xA2\xC2\x82");
}

TEST(XmlText, TwoTextsBackToBack) {
  XmlPlug plug;
  IByteBuffer chunk;
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  // The end of the first text is the start of the second, so a caller can pass each result on as
  // the next position.
  const int second = chunk.Size();
  plug.GetParam(2)->mValue = 7;
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  // The first read must stop at its own length. Count returning to 4 and not 7 shows that nothing
  // of the second text was used.
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), second);
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
  EXPECT_EQ(plug.UnserializeParams(&chunk, second, false), chunk.Size());
  EXPECT_EQ(plug.GetParam(2)->mValue, 7);
}

TEST(XmlText, LengthFieldRules) {
  XmlPlug plug;
  IByteBuffer good;
  ASSERT_TRUE(plug.SerializeParams(&good));
  // Count differs from the 4 stored in the text, so a read that wrongly succeeds shows up in the
  // snapshot.
  plug.GetParam(2)->mValue = 8;
  const Snapshot s = Snap(plug);
  const std::string text = TextOf(good);
  // Changes the length field alone; the text behind it stays valid, so a refusal can only be due
  // to the length.
  auto withLength = [&](std::int32_t n) {
    IByteBuffer b;
    b.Put(n);
    b.Append(text.data(), static_cast<int>(text.size()));
    return b;
  };
  // Covers zero, negative lengths, one byte more than the buffer holds, and the extremes. The
  // largest value overflows an int as soon as a position is added to it, so the bounds check has
  // to avoid that sum.
  for (std::int32_t n : {0, -1, -100, static_cast<std::int32_t>(text.size() + 1),
                         std::numeric_limits<std::int32_t>::max(),
                         std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(n);
    IByteBuffer b = withLength(n);
    EXPECT_EQ(plug.UnserializeParams(&b, 0, false), 0);
    ExpectUnchanged(plug, s);
  }
  EXPECT_EQ(plug.UnserializeParams(&good, -1, false), 0);
  // Three bytes remain from this position, one fewer than the length field needs.
  EXPECT_EQ(plug.UnserializeParams(&good, good.Size() - 3, false), 0);  // no room for the length
  EXPECT_EQ(plug.UnserializeParams(&good, std::numeric_limits<int>::max(), false), 0);
  EXPECT_EQ(plug.UnserializeParams(nullptr, 0, false), 0);
  IByteBuffer empty;
  EXPECT_EQ(plug.UnserializeParams(&empty, 0, false), 0);
  ExpectUnchanged(plug, s);
}

TEST(XmlText, ZeroByteEndsTheText) {
  XmlPlug plug;
  std::string text = Doc("<Param name=\"Count\" val=\"2\" />");
  const std::size_t length = text.size();
  // The explicit count of 11 (one zero byte, seven letters, three brackets) is needed because a
  // string built from the plain literal would end at its leading zero and be empty.
  text += std::string("\0garbage<<<", 11);
  IByteBuffer b = Chunk(text);
  // The result follows the length field and so includes the ignored tail. Returning the place of
  // the zero byte would leave the caller in the middle of this block.
  EXPECT_EQ(plug.UnserializeParams(&b, 0, false), b.Size());
  EXPECT_EQ(plug.GetParam(2)->mValue, 2);
  // A zero byte inside the document makes it incomplete.
  std::string cut = Doc("<Param name=\"Count\" val=\"3\" />");
  // Both documents have the same length, as just one digit differs, so this index falls in the
  // middle of the second one. The length field still covers all of it, but the XML ends early.
  cut[length / 2] = '\0';
  IByteBuffer c = Chunk(cut);
  EXPECT_EQ(plug.UnserializeParams(&c, 0, false), 0);
  EXPECT_EQ(plug.GetParam(2)->mValue, 2);
}

TEST(XmlText, OtherProductRefusedOtherVersionAccepted) {
  XmlPlug plug;
  const Snapshot s = Snap(plug);
  // The refused texts all carry a valid Count of 9, so a value applied before the vendor and
  // product are checked would be seen in ExpectUnchanged.
  IByteBuffer other = Chunk(Doc("<Param name=\"Count\" val=\"9\" />", "OtherMeter"));
  EXPECT_EQ(plug.UnserializeParams(&other, 0, false), 0);
  IByteBuffer vendor = Chunk(Doc("<Param name=\"Count\" val=\"9\" />", "Korvanelle", "2.0.13",
                                 "name=\"P\"", "Someone"));
  EXPECT_EQ(plug.UnserializeParams(&vendor, 0, false), 0);
  IByteBuffer caseDiffers = Chunk(Doc("<Param name=\"Count\" val=\"9\" />", "korvanelle"));
  EXPECT_EQ(plug.UnserializeParams(&caseDiffers, 0, false), 0);
  ExpectUnchanged(plug, s);
  // The version must be there, as the table in ReadingRules shows, but its content is not
  // compared.
  IByteBuffer version = Chunk(Doc("<Param name=\"Count\" val=\"9\" />", "Korvanelle", "9.9"));
  EXPECT_EQ(plug.UnserializeParams(&version, 0, false), version.Size());
  EXPECT_EQ(plug.GetParam(2)->mValue, 9);
}

TEST(XmlText, ReadingRules) {
  // One row of the table. The three numbers are the full state afterwards, for refused rows as
  // well, where they repeat the starting values.
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    double gain, mode, count;  // expected values afterwards (start: -6, 1, 4)
  };
  // Written out because Doc cannot leave an element away. The root has no version attribute
  // either, but that is not what fails: EmptyTextsAndElementsWithoutText reads a text with the
  // same plain root.
  const std::string noVersion =
      "<?xml version=\"1.0\" ?><PresetXMLTree><PluginVendor>Brindlecor</PluginVendor>"
      "<PluginName>Korvanelle</PluginName><Preset name=\"P\"><Parameter>"
      "<Param name=\"Count\" val=\"1\" /></Parameter></Preset></PresetXMLTree>";
  // Several rows put a good Param before a bad one to show that reading is all or nothing: Count 2
  // followed by Gain "abc" leaves Count at 4. Numbers outside a parameter's range are no damage
  // and are clamped, Gain 99 to 12 and Count -5 to 0. The unclosed document is cut at 200 bytes,
  // inside its first Param.
  const Case table[] = {
      // A name that matches no parameter exactly (one a later version added) is skipped.
      {"a Param naming no parameter is skipped",
       Doc("<Param name=\"Nope\" val=\"1\" /><Param name=\"Count\" val=\"2\" />"), true, -6, 1, 2},
      {"names compare exactly",
       Doc("<Param name=\"count\" val=\"1\" /><Param name=\"Count \" val=\"3\" />"), true, -6, 1,
       4},
      // Whatever its value says: nothing reads it.
      {"a Param naming no parameter is skipped whatever its val",
       Doc("<Param name=\"Nope\" val=\"nan\" /><Param name=\"Nix\" val=\"1e999\" />"
           "<Param name=\"Nil\" val=\"abc\" /><Param name=\"None\" />"
           "<Param name=\"Count\" val=\"2\" />"),
       true, -6, 1, 2},
      // A "Param" of a parameter that the writer could not have written is damage: the whole
      // text is refused.
      {"a val that is not a number fails and changes nothing",
       Doc("<Param name=\"Count\" val=\"2\" /><Param name=\"Gain\" val=\"abc\" />"), false, -6, 1,
       4},
      {"an empty val fails", Doc("<Param name=\"Count\" val=\"\" />"), false, -6, 1, 4},
      {"a missing val fails", Doc("<Param name=\"Mode\" />"), false, -6, 1, 4},
      {"values are clamped",
       Doc("<Param name=\"Gain\" val=\"99\" /><Param name=\"Count\" val=\"-5\" />"), true, 12, 1,
       0},
      {"val=nan fails",
       Doc("<Param name=\"Count\" val=\"3\" /><Param name=\"Gain\" val=\"nan\" />"), false, -6, 1,
       4},
      {"val=inf fails", Doc("<Param name=\"Gain\" val=\"inf\" />"), false, -6, 1, 4},
      {"val=1e999 fails", Doc("<Param name=\"Mode\" val=\"1e999\" />"), false, -6, 1, 4},
      {"val=-infinity fails", Doc("<Param name=\"Count\" val=\"-infinity\" />"), false, -6, 1, 4},
      {"val=1e-400 fails", Doc("<Param name=\"Gain\" val=\"1e-400\" />"), false, -6, 1, 4},
      {"val=nanx fails", Doc("<Param name=\"Gain\" val=\"nanx\" />"), false, -6, 1, 4},
      {"blanks around a number and a sign are read",
       Doc("<Param name=\"Gain\" val=\" +3.5 \" /><Param name=\"Count\" val=\"2e0\" />"), true, 3.5,
       1, 2},
      {"text after a number fails", Doc("<Param name=\"Gain\" val=\"+3.5dB\" />"), false, -6, 1, 4},
      {"a Param without a name is skipped",
       Doc("<Param val=\"1\" /><Param name=\"Count\" val=\"6\" />"), true, -6, 1, 6},
      {"a Param with an empty name is skipped",
       Doc("<Param name=\"\" val=\"1\" /><Param name=\"Count\" val=\"6\" />"), true, -6, 1, 6},
      {"comments between Params are passed over",
       Doc("<Param name=\"Count\" val=\"5\" /><!-- c --><Param name=\"Mode\" val=\"2\" />"), true,
       -6, 2, 5},
      {"a comment as the first child of Parameter fails",
       Doc("<!-- c --><Param name=\"Count\" val=\"5\" />"), false, -6, 1, 4},
      {"text as the first child of Parameter fails", Doc("x<Param name=\"Count\" val=\"5\" />"),
       false, -6, 1, 4},
      {"an element other than Param fails and changes nothing",
       Doc("<Param name=\"Count\" val=\"5\" /><Other /><Param name=\"Mode\" val=\"2\" />"), false,
       -6, 1, 4},
      {"an empty Parameter fails", Doc(""), false, -6, 1, 4},
      {"Preset without attributes fails",
       Doc("<Param name=\"Count\" val=\"5\" />", "Korvanelle", "2.0.13", ""), false, -6, 1, 4},
      {"Preset whose first attribute is not name fails",
       Doc("<Param name=\"Count\" val=\"5\" />", "Korvanelle", "2.0.13", "id=\"1\" name=\"P\""),
       false, -6, 1, 4},
      {"a missing PluginVersion fails", noVersion, false, -6, 1, 4},
      {"not XML fails", "this is not xml", false, -6, 1, 4},
      {"another root fails", "<?xml version=\"1.0\" ?><Other />", false, -6, 1, 4},
      {"an unclosed document fails", Doc("<Param name=\"Count\" val=\"5\" />").substr(0, 200),
       false, -6, 1, 4},
      {"the first parameter of a name wins; later entries override",
       Doc("<Param name=\"Count\" val=\"5\" /><Param name=\"Count\" val=\"7\" />"), true, -6, 1, 7},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // A new plug-in for every row, since an accepted row changes the values, the name and the
    // announcements that the next row takes as its start.
    XmlPlug plug;
    const Snapshot s = Snap(plug);
    IByteBuffer b = Chunk(c.text);
    const int result = plug.UnserializeParams(&b, 0, false);
    if (c.ok) {
      EXPECT_EQ(result, b.Size());
      EXPECT_EQ(plug.GetPreset(0)->mName, "P");
      // Every parameter is announced once, in index order, even where the text names just one of
      // them.
      EXPECT_EQ(plug.mChanged, (std::vector<int>{0, 1, 2}));
    } else {
      EXPECT_EQ(result, 0);
      ExpectUnchanged(plug, s);  // not renamed, not announced, no value set
    }
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->mValue, c.gain);
    EXPECT_DOUBLE_EQ(plug.GetParam(1)->mValue, c.mode);
    EXPECT_DOUBLE_EQ(plug.GetParam(2)->mValue, c.count);
  }
}

// A reason quotes the document's own texts with every byte that is not printable ASCII shown as
// \xNN and long texts cut, so that no byte of a file reaches the host's terminal as a control.
TEST(XmlText, RefusalsShowTheDocumentsTextsEscapedAndCut) {
  // says is a part of the reason, not the whole of it; AValuesReasonNamesItsFault compares a full
  // one.
  struct Case {
    std::string text;
    std::string says;
  };
  // References such as "&#27;" are decoded by the XML reader, so the reason starts from the real
  // control byte and shows it as the four characters \x1b. In the last row the value is 300 sevens
  // and an "x": 200 bytes are shown, followed by the full count of 301.
  const Case cases[] = {
      {Doc("<Param name=\"Gain\" val=\"1&#10;&#27;[2J\" />"),
       "parameter \"Gain\" has the value \"1\\x0a\\x1b[2J\", which is no number"},
      {Doc("<Param name=\"Gain\" val=\"1\" />", "Korvanelle", "2.0.13", "name=\"P\"",
           "Brindle&#27;cor"),
       "its vendor is \"Brindle\\x1bcor\", not \"Brindlecor\""},
      {Doc("<Param name=\"Gain\" val=\"1\" />", "Korv&#7;anelle"),
       "its product is \"Korv\\x07anelle\", not \"Korvanelle\""},
      {Doc("<Param name=\"Gain\" val=\"" + std::string(300, '7') + "x\" />"),
       "has the value \"" + std::string(200, '7') + "... (301 bytes)\", which is no number"},
  };
  for (const Case& c : cases) {
    XmlPlug plug;
    IByteBuffer b = Chunk(c.text);
    EXPECT_EQ(plug.UnserializeParams(&b, 0, false), 0);
    const std::string& reason = plug.LastRestore().reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    // Works whether char is signed or not: a byte from 0x80 up is either negative and fails the
    // first test, or too large and fails the second.
    for (char ch : reason) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << reason;
  }
}

// The reason names the fault a value has: not finite (nan, inf, beyond the double range), too
// close to 0 for a double, or no number in full.
TEST(XmlText, AValuesReasonNamesItsFault) {
  struct Case {
    const char* val;
    const char* says;
  };
  // The whole value decides the fault: "nan" is not finite, but "nanx" is no number. 1e999 lies
  // above the largest double, about 1.8e308, and 1e-400 below the smallest one above zero, about
  // 4.9e-324, so both are well formed and still refused.
  const Case cases[] = {
      {"nan", "has the value \"nan\", which is not finite"},
      {"-inf", "has the value \"-inf\", which is not finite"},
      {"1e999", "has the value \"1e999\", which is not finite"},
      {"1e-400", "has the value \"1e-400\", which is too close to 0 to be held as a number"},
      {"nanx", "has the value \"nanx\", which is no number"},
      {"1.5x", "has the value \"1.5x\", which is no number"},
      {"abc", "has the value \"abc\", which is no number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.val);
    XmlPlug plug;
    IByteBuffer b = Chunk(Doc(std::string("<Param name=\"Gain\" val=\"") + c.val + "\" />"));
    EXPECT_EQ(plug.UnserializeParams(&b, 0, false), 0);
    EXPECT_EQ(plug.LastRestore().reason,
              std::string("the parameter text was refused: parameter \"Gain\" ") + c.says);
  }
}

TEST(XmlText, PresetNameRules) {
  XmlPlug plug;
  // An empty name is a valid name and replaces the old one. What ReadingRules refuses is a Preset
  // where the name attribute is absent or not first.
  IByteBuffer b = Chunk(Doc("<Param name=\"Count\" val=\"5\" />", "Korvanelle", "2.0.13", "name=\"\""));
  EXPECT_GT(plug.UnserializeParams(&b, 0, false), 0);
  EXPECT_EQ(plug.GetPreset(0)->mName, "");
  IByteBuffer longName =
      Chunk(Doc("<Param name=\"Count\" val=\"5\" />", "Korvanelle", "2.0.13",
                "name=\"" + std::string(400, 'x') + "\""));
  EXPECT_GT(plug.UnserializeParams(&longName, 0, false), 0);
  // A name of 400 bytes is cut to 255 and the text is still accepted.
  EXPECT_EQ(plug.GetPreset(0)->mName, std::string(255, 'x'));
  XmlPlug noPresets(true, 0);
  EXPECT_GT(noPresets.UnserializeParams(&b, 0, false), 0);  // no record to rename
  IByteBuffer written;
  ASSERT_TRUE(noPresets.SerializeParams(&written));
  // Without a preset record to take a name from, the writer still emits the attribute, empty,
  // because the reader insists on it.
  EXPECT_NE(TextOf(written).find("<Preset name=\"\">"), std::string::npos);
}

TEST(XmlText, EmptyTextsAndElementsWithoutText) {
  XmlPlug plug;
  // Makes the writer emit an element with no text in it. The reader must take that as the empty
  // string for the vendor check to match its own text.
  plug.mVendor = "";
  IByteBuffer b;
  ASSERT_TRUE(plug.SerializeParams(&b));
  EXPECT_NE(TextOf(b).find("<PluginVendor></PluginVendor>"), std::string::npos);
  plug.GetParam(2)->mValue = 0;
  EXPECT_EQ(plug.UnserializeParams(&b, 0, false), b.Size());
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
  // The vendor still matches because mVendor is empty here. A PluginVersion without text passes,
  // while a missing element is refused.
  const std::string selfClosed =
      "<?xml version=\"1.0\" ?><PresetXMLTree><PluginVendor /><PluginName>Korvanelle</PluginName>"
      "<PluginVersion /><Preset name=\"P\"><Parameter><Param name=\"Count\" val=\"1\" />"
      "</Parameter></Preset></PresetXMLTree>";
  IByteBuffer c = Chunk(selfClosed);
  EXPECT_EQ(plug.UnserializeParams(&c, 0, false), c.Size());  // no text counts as the empty text
  EXPECT_EQ(plug.GetParam(2)->mValue, 1);
}

TEST(XmlText, PresetParamsOnly) {
  XmlPlug plug;
  // With true as the last argument of UnserializeParams, a parameter with this flag off keeps its
  // value even when the text names it.
  plug.GetParam(1)->mInPreset = false;
  IByteBuffer b = Chunk(Doc("<Param name=\"Mode\" val=\"2\" /><Param name=\"Count\" val=\"9\" />"));
  EXPECT_GT(plug.UnserializeParams(&b, 0, true), 0);
  EXPECT_EQ(plug.GetParam(1)->mValue, 1);  // outside the presets: ignored
  EXPECT_EQ(plug.GetParam(2)->mValue, 9);
  EXPECT_EQ(plug.mChanged, (std::vector<int>{0, 1, 2}));  // every parameter is announced
}

TEST(XmlText, RefusedStateOps) {
  XmlPlug plug;
  plug.mAllow = false;
  IByteBuffer b;
  EXPECT_TRUE(plug.SerializeParams(&b));  // op 3 refused: true, nothing written
  EXPECT_EQ(b.Size(), 0);
  IByteBuffer in = Chunk(Doc("<Param name=\"Count\" val=\"9\" />"));
  // A refused restore still returns the end of the text, so a caller can go on to what follows it.
  // Only the values are held back: the preset is renamed and all three parameters are announced.
  EXPECT_EQ(plug.UnserializeParams(&in, 0, false), in.Size());  // op 1 refused: values stay
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
  EXPECT_EQ(plug.GetPreset(0)->mName, "P");
  EXPECT_EQ(plug.mChanged.size(), 3u);
  EXPECT_EQ(plug.mOpsAsked, (std::vector<int>{3, 1}));
}

TEST(XmlText, MakersWriteXmlText) {
  XmlPlug plug(true, 1);
  // Pairs a parameter index with a value: index 2 is Count, which becomes 8.
  const IParamValue pairs[] = {{2, 8.0}};
  ASSERT_TRUE(plug.AddPresetFromNamedParams("Eight", pairs));
  ASSERT_TRUE(plug.MakePresetFromNamedParams("Current", {}));
  // A preset's chunk has the same layout as a buffer from SerializeParams, which is why TextOf can
  // read it here and ApplyPreset can restore it through the same reader.
  const std::string text = TextOf(plug.GetPreset(1)->mChunk);
  EXPECT_NE(text.find("<Preset name=\"Eight\">"), std::string::npos);
  EXPECT_NE(text.find("<Param name=\"Count\" val=\"8.000000\" />"), std::string::npos);
  EXPECT_TRUE(plug.ApplyPreset(1, false));
  EXPECT_EQ(plug.GetParam(2)->mValue, 8);
  EXPECT_EQ(plug.GetPreset(0)->mName, "Eight");  // reading renames the first record
}

// Deeply nested hostile texts are refused before TinyXML recurses into them.
TEST(XmlText, DeepNestingIsRefused) {
  XmlPlug plug;
  const Snapshot s = Snap(plug);
  const int depth = 200000;
  std::string deep;
  deep.reserve(depth * 12);
  // Each element opens and none closes. The "/>" inside the quoted value must not count as the end
  // of an empty element, or the measured depth would stay near zero.
  for (int i = 0; i < depth; ++i) deep += "<a x=\"/>\">";
  IByteBuffer b = Chunk(deep);
  EXPECT_EQ(plug.UnserializeParams(&b, 0, false), 0);
  std::string deep2 = "<?xml version=\"1.0\" ?>";
  // The "</a>" in the comment and in the CDATA section close nothing. A scan that counted them
  // would see the nesting go down while TinyXML keeps going deeper.
  for (int i = 0; i < depth; ++i) deep2 += "<a><!-- </a> --><![CDATA[</a>]]>";
  IByteBuffer b2 = Chunk(deep2);
  EXPECT_EQ(plug.UnserializeParams(&b2, 0, false), 0);
  ExpectUnchanged(plug, s);
}

TEST(XmlGuard, DepthFollowsTinyXml) {
  // Mixes well-formed texts with ones where the depth depends on how TinyXML reads them: quoted
  // brackets, mismatched end tags, blanks after "<". The byte 0xE0 starts a three-byte sequence in
  // UTF-8 and can take in the markup after it, but is a single character once ISO-8859-1 is
  // declared.
  const char* texts[] = {
      "<a><b><c/></b></a>",
      "<a x='>' y=\"/>\"><b></b ><c><d/></c></a>",
      "<?xml version=\"1.0\" ?><a><!-- <b> --><![CDATA[<b>]]><c>t</c></a>",
      "<a><b></a></b>",
      "<a><b>\xE0</b></a>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><a><b>\xE0\"</b></a>",
      "<a><!DOCTYPE <b>><c><d></d></c></a>",
      "<a>< b><c></c></a>",
      "<a><b x=1 y=2><c/></b></a>",
      "\xEF\xBB\xBF<a><b>\xC3</b><c><d/></c></a>",
      "<a><b x=\"&#x41;\"><c/></b></a>",
      "<a/><b><c></c></b>",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    std::string padded(t);
    // The extra zero bytes give room after the end for a parser that steps over several bytes at
    // an incomplete UTF-8 sequence.
    padded.append(8, '\0');
    const int predicted = kvplug::XmlNestingDepth(padded.c_str(), 64);
    TiXmlDocument doc;
    // The result of parsing is not looked at. Some of the texts are malformed, and the tree built
    // up to the error must keep within the prediction too.
    doc.Parse(padded.c_str());
    // The prediction may be too high, which at worst refuses a text, but not too low, as a tree
    // deeper than the limit would then be let through.
    EXPECT_LE(kvplug::TreeDepth(doc), predicted);
  }
  EXPECT_EQ(kvplug::XmlNestingDepth("<a><b><c/></b></a>", 64), 3);
  // Four elements open, but counting ends at 3. The result tells only that the limit is exceeded,
  // not by how much.
  EXPECT_EQ(kvplug::XmlNestingDepth("<a><a><a><a>", 2), 3);  // stops counting at limit + 1
}

// The C locale whatever the host set: a decimal comma must not reach the text, and a
// point must still be read.
class CommaLocale : public ::testing::Test {
 protected:
  // Uses an installed German locale or else compiles one into a temporary directory. The outcome
  // is judged at the end by the decimal point in force, so every way to fail leads to the same
  // skip.
  void SetUp() override {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
      // The process id keeps test runs at the same time from writing into one directory.
      const std::string dir =
          (std::filesystem::temp_directory_path() / ("kv-framework-locale-" + std::to_string(getpid()))).string();
      std::filesystem::create_directories(dir);
      const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) {
        // glibc looks in LOCPATH when setlocale loads a locale, so it must be set before the
        // second attempt.
        setenv("LOCPATH", dir.c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
      }
    }
    const std::lconv* lc = std::localeconv();
    if (!lc || std::string(lc->decimal_point) != ",")
      GTEST_SKIP() << "no locale with a decimal comma on this machine";
  }
  // The locale belongs to the whole process; left in place, it would change how numbers are
  // printed and read in the tests that run later.
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(CommaLocale, NumbersStayInTheCLocale) {
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the process locale is really in force
  XmlPlug plug;
  // -7.25 is held exactly in binary and fits in six decimals, so the value read back can be
  // compared for equality. It is also a true tie at one decimal, which the rounding check at the
  // end depends on.
  plug.GetParam(0)->mValue = -7.25;
  IByteBuffer b;
  ASSERT_TRUE(plug.SerializeParams(&b));
  EXPECT_NE(TextOf(b).find("val=\"-7.250000\""), std::string::npos);
  plug.GetParam(0)->mValue = 0;
  EXPECT_GT(plug.UnserializeParams(&b, 0, false), 0);
  EXPECT_EQ(plug.GetParam(0)->mValue, -7.25);
  char out[IParam::kValueTextSize];
  plug.GetParam(0)->FormatValueText(-7.25, false, out, true);
  EXPECT_STREQ(out, "-7.2");  // one decimal, a point, round half to even of the exact value
}

}  // namespace
