// libFuzzer harness: the XML preset text reader.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzPlug.h"
#include "framework/plug/XmlGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const int n = static_cast<int>(size);

  // 1. The input as the text of a buffer form with a correct length word.
  {
    FuzzPlug plug(true);
    IByteBuffer chunk;
    chunk.Put(static_cast<std::int32_t>(n));
    chunk.Append(data, n);
    const int result = plug.UnserializeParams(&chunk, 0, (size & 1) != 0);
    if (result != 0 && result != chunk.Size()) std::abort();
    if (result == 0 && plug.mAnnounced != 0) std::abort();  // a failing text changes nothing
    if (result != 0 && plug.mAnnounced != plug.NParams()) std::abort();
    plug.CheckValues();
    // What was read writes and reads back.
    IByteBuffer again;
    if (!plug.SerializeParams(&again)) std::abort();
    if (plug.UnserializeParams(&again, 0, false) != again.Size()) std::abort();
  }

  // 2. The raw bytes as a buffer, read at a position taken from the first byte.
  {
    FuzzPlug plug(true);
    IByteBuffer chunk;
    chunk.Append(data, n);
    const int start = size ? static_cast<int>(data[0] % 8) - 1 : 0;
    const int result = plug.UnSerializeXMLString2Params(&chunk, start, false);
    if (result < 0 || result > chunk.Size()) std::abort();
    plug.CheckValues();
  }

  // 3. The depth guard never predicts less nesting than TinyXML builds.
  {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    text.append(8, '\0');
    const int predicted = kvplug::XmlNestingDepth(text.c_str(), kvplug::kMaxXmlDepth);
    if (predicted <= kvplug::kMaxXmlDepth) {
      TiXmlDocument doc;
      doc.Parse(text.c_str());
      if (kvplug::TreeDepth(doc) > predicted) std::abort();
    }
  }
  return 0;
}
