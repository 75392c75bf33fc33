// The remote wire between the connector Sandrel and fiscana-appserver: each message is a
// frame of a 32-bit little-endian length followed by one Variant in the platform's codec.
//   request: [tag, method name, transaction context, arguments, session key]
//   reply:   [tag, HRESULT, message, result, arguments after the call, session key]
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Variant.h"

namespace fis::remote {

class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A frame whose length is over the reader's limit; its payload is still on the stream.
class FrameTooLarge : public FrameError {
 public:
  FrameTooLarge(uint32_t size, uint32_t limit);
  uint32_t size() const { return size_; }

 private:
  uint32_t size_;
};

// The message of a call whose reply does not fit a frame.
extern const char* const kReplyTooLarge;  // "reply too large"
extern const char* const kRequestTag;  // "fis-rpc/1 call"
extern const char* const kReplyTag;    // "fis-rpc/1 reply"
constexpr uint32_t kDefaultMaxFrame = 64u * 1024u * 1024u;

struct Request {
  std::string method;
  com::Variant ctx;
  com::VariantList args;
  std::string session;
};

struct Reply {
  int32_t hresult = 0;
  std::string message;
  com::Variant result;
  com::VariantList args;
  std::string session;
};

com::Bytes encodeRequest(const Request& r);
com::Bytes encodeReply(const Reply& r);
// Both raise FrameError for a payload that is not a well-formed message.
Request decodeRequest(const com::Bytes& payload);
Reply decodeReply(const com::Bytes& payload);

}  // namespace fis::remote
