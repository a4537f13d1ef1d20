/*
 * Keeps one mutable run state, which both accessors and the orderly end share.
 */
#include "platform/run/run_registry.h"

namespace murvex {

namespace {
Runtime TheRuntime;
}  // namespace

Runtime& CurrentRuntime() { return TheRuntime; }
// The host must be set before this is called.
Host& CurrentHost() { return *TheRuntime.host; }

void Halt(int exit_code) { throw ProgramHalt{exit_code}; }

void EndAfterTheLastStep(int exit_code) { TheRuntime.exit_code = exit_code; }

}  // namespace murvex
