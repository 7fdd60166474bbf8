#pragma once
// The meter module for the benchmarks that drive it through the host driver: opened once, at
// first use, and kept loaded for the whole program.
#include <memory>
#include <string>

#include "platform/hostdriver/HostDriver.h"

#ifndef KV_METER_MODULE_PATH
#error "KV_METER_MODULE_PATH must name the meter module"
#endif

namespace kvbench {

// The module, or null with the reason in *error.
inline kvhost::HostModule* MeterModule(std::string* error) {
  static std::string openError;
  static std::unique_ptr<kvhost::HostModule> module =
      kvhost::HostModule::Open(KV_METER_MODULE_PATH, &openError);
  *error = openError;
  return module.get();
}

}  // namespace kvbench
