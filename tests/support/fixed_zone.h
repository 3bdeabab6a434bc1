// tests/support/fixed_zone.h: runs a test in a fixed time zone with summer time.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace qs::test {

// FixedZoneTest sets TZ to Central European time for each test and restores it afterwards.
class FixedZoneTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    fHadZone = old != nullptr;
    fOldZone = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (fHadZone)
      setenv("TZ", fOldZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool fHadZone = false;
  std::string fOldZone;
};

} // namespace qs::test
