/*
 * Turns Request and Reply structs into single Variant arrays and back. Encoding lays the fields
 * out in a fixed order behind a tag; decoding checks the tag and item count before it reads by
 * position, so encoder and decoder must change together. Whatever is malformed surfaces as
 * FrameError.
 */
#include "Wire.h"

#include "VariantCodec.h"

namespace fis::remote {

using com::Variant;

const char* const kRequestTag = "fis-rpc/1 call";
const char* const kReplyTag = "fis-rpc/1 reply";
const char* const kReplyTooLarge = "reply too large";

FrameTooLarge::FrameTooLarge(uint32_t size, uint32_t limit)
    : FrameError("frame of " + std::to_string(size) + " bytes exceeds the limit of " + std::to_string(limit)),
      size_(size) {}

namespace {

Variant listOf(const com::VariantList& items) { return Variant::arrayOf(items); }

// Lists are rebuilt from index 0, so an array with another lower bound is refused rather than
// silently shifted.
com::VariantList itemsOf(const Variant& v) {
  if (!v.isArray() || v.lowBound() != 0) throw FrameError("arguments are not an array");
  return v.arr().items;
}

Variant decodePayload(const com::Bytes& payload, const char* tag, int32_t size) {
  Variant v;
  try {
    v = com::VariantCodec::decode(std::span<const uint8_t>(payload));
  } catch (const std::exception& e) {
    throw FrameError(std::string("undecodable message: ") + e.what());
  }
  // For a request size is 5, so the bounds must be 0 to 4. Checking them first keeps the later
  // at() calls in range.
  if (!v.isArray() || v.lowBound() != 0 || v.highBound() != size - 1) throw FrameError("message has the wrong shape");
  if (!v.at(0).isString() || v.at(0).str() != tag) throw FrameError("message has an unknown tag");
  return v;
}

std::string textItem(const Variant& v, const char* what) {
  // An empty Variant counts as empty text, so an unset field is accepted; a number is not
  // converted but refused.
  if (v.isEmpty()) return {};
  if (!v.isString()) throw FrameError(std::string(what) + " is not a text");
  return v.str();
}

}  // namespace

com::Bytes encodeRequest(const Request& r) {
  return com::VariantCodec::encode(
      Variant::arrayOf({Variant(kRequestTag), Variant(r.method), r.ctx, listOf(r.args), Variant(r.session)}));
}

com::Bytes encodeReply(const Reply& r) {
  return com::VariantCodec::encode(Variant::arrayOf({Variant(kReplyTag), Variant(r.hresult), Variant(r.message),
                                                     r.result, listOf(r.args), Variant(r.session)}));
}

Request decodeRequest(const com::Bytes& payload) {
  Variant v = decodePayload(payload, kRequestTag, 5);
  Request r;
  r.method = textItem(v.at(1), "method name");
  // Needed because textItem lets an empty item through.
  if (r.method.empty()) throw FrameError("message names no method");
  r.ctx = v.at(2);
  r.args = itemsOf(v.at(3));
  r.session = textItem(v.at(4), "session key");
  return r;
}

Reply decodeReply(const com::Bytes& payload) {
  Variant v = decodePayload(payload, kReplyTag, 6);
  Reply r;
  // Only an exact Int32 passes, so text or another number type is never converted into a status
  // code.
  if (v.at(1).kind() != com::VarKind::Int32) throw FrameError("reply has no HRESULT");
  r.hresult = v.at(1).toInt32();
  r.message = textItem(v.at(2), "message");
  r.result = v.at(3);
  r.args = itemsOf(v.at(4));
  r.session = textItem(v.at(5), "session key");
  return r;
}

}  // namespace fis::remote
