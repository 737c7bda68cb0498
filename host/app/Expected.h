// The host's one way of passing failures up: a value, or the Failure saying
// why there is none (its message, and the exit code the program ends with when
// the failure stops the run). Expected<void> is the form for steps that give
// nothing back but may fail. Failures that do not stop the run are reported
// where they happen and passed no further.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ExitCodes.h"

namespace zt::host {

struct Failure {
    std::string message;
    int exitCode = kExitFailed;
};

template <class T> class Expected {
  public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T* operator->() { return &value(); }
    const Failure& failure() const { return std::get<Failure>(state_); }
    const std::string& error() const { return failure().message; }
    int exitCode() const { return failure().exitCode; }

  private:
    std::variant<T, Failure> state_;
};

// A step that gives nothing back: success, made by {}, or a Failure.
template <> class Expected<void> {
  public:
    Expected() = default;
    Expected(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *failure_; }
    const std::string& error() const { return failure_->message; }
    int exitCode() const { return failure_->exitCode; }

  private:
    std::optional<Failure> failure_;
};

} // namespace zt::host
