// What a decoder library under libsndfile prints on stderr on its own (libmpg123 prints its
// notes and warnings there: "Note: Illegal Audio-MPEG-Header ... at offset 120024."), caught
// around the calls that decode, so that the tool's stderr holds only its own lines and the
// decoder's words become one line of the tool's. The messages go into an unnamed temporary
// file, which no amount of them can fill up and block.
#pragma once

#include <cstddef>
#include <string>

namespace kvtool {

class DecoderMessages {
 public:
  DecoderMessages() = default;
  ~DecoderMessages();
  DecoderMessages(const DecoderMessages&) = delete;
  DecoderMessages& operator=(const DecoderMessages&) = delete;

  // Runs `call` with stderr going to the capture; of what it printed, the first line is kept
  // and the others counted. Without a temporary file the call runs as it is and prints where
  // it would.
  template <class Call>
  auto Catch(Call call) {
    const bool caught = Begin();
    auto result = call();
    if (caught) End();
    return result;
  }

  // The lines caught so far.
  long long Count() const { return mCount; }
  // The first line and how many followed ("Illegal Audio-MPEG-Header 0xaaae4131 at offset
  // 120024. (and 2 more messages)"); empty when there were none.
  std::string Summary() const;

  // One line as the decoder printed it, without its source location ("[src/x.c:f():12] ")
  // and its label ("Note:", "Warning:", "warning:", "error:").
  static std::string CleanLine(std::string line);

 private:
  bool Begin();
  void End();
  void Keep(const std::string& printed);

  int mCapture = -1;  // the temporary file
  int mSaved = -1;    // stderr while it is redirected
  std::string mFirst;
  long long mCount = 0;
};

}  // namespace kvtool
