// Errors across a server boundary: OleError is what a caller receives (HRESULT + message);
// MyError is what a data-access server raises with one of its negative codes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fis::com {

constexpr int32_t S_OK_ = 0;
constexpr int32_t E_UNEXPECTED_ = static_cast<int32_t>(0x8000FFFF);
constexpr int32_t E_NOTIMPL_ = static_cast<int32_t>(0x80004001);
constexpr int32_t E_INVALIDARG_ = static_cast<int32_t>(0x80070057);
constexpr int32_t DISP_E_UNKNOWNNAME_ = static_cast<int32_t>(0x80020006);
constexpr int32_t DISP_E_BADPARAMCOUNT_ = static_cast<int32_t>(0x8002000E);
constexpr int32_t CLASS_E_CLASSNOTAVAILABLE_ = static_cast<int32_t>(0x80040111);
constexpr int32_t REGDB_E_CLASSNOTREG_ = static_cast<int32_t>(0x80040154);
// Broken connection codes watched by the reconnect logic of the main program.
constexpr int32_t RPC_E_DISCONNECTED_ = static_cast<int32_t>(0x80010108);
constexpr int32_t RPC_S_SERVER_UNAVAILABLE_ = static_cast<int32_t>(0x800706BA);
constexpr int32_t RPC_S_CALL_FAILED_ = static_cast<int32_t>(0x800706BE);

// The error a caller sees: the failing HRESULT and the error description.
class OleError : public std::runtime_error {
 public:
  OleError(int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// Raised by server code with a message and a negative code (-1001 ... -2001); the boundary
// passes the code on as the HRESULT.
class MyError : public std::runtime_error {
 public:
  MyError(const std::string& message, int32_t code) : std::runtime_error(message), code_(code) {}
  int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// Runs `call`; any exception becomes an OleError: MyError keeps its code, OleError passes
// unchanged, everything else is E_UNEXPECTED with its own message.
template <class F>
auto callAcrossBoundary(F&& call) -> decltype(call());

std::string hresultText(int32_t code);  // "0x8000FFFF" / "-1004"

}  // namespace fis::com

#include "OleErrorImpl.h"
