/*
 * Runs a callable and narrows whatever it throws to OleError.
 */
#pragma once
// Implementation of callAcrossBoundary; included from OleError.h only.
#include <exception>

namespace fis::com {

template <class F>
auto callAcrossBoundary(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const OleError&) {
    // This handler must precede the std::exception one, which would replace the code with
    // E_UNEXPECTED_.
    throw;
  } catch (const MyError& e) {
    throw OleError(e.code(), e.what());
  } catch (const std::exception& e) {
    throw OleError(E_UNEXPECTED_, e.what());
  } catch (...) {
    throw OleError(E_UNEXPECTED_, "Unknown server error");
  }
}

}  // namespace fis::com
