// Drive C: mapped to a fresh temporary directory and made current.
#pragma once

#include <gtest/gtest.h>

#include "platform/dos/drives.h"
#include "temp_dir.h"

class DosDrive : public ::testing::Test {
 protected:
  void SetUp() override { dos::configure_drives({{'C', c.str()}}, 'C'); }
  TempDir c;
};
