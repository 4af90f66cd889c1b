#include <gtest/gtest.h>

#include "entry/Page1.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"

namespace vorn {
namespace {

TEST(WinMainTest, FormsAreCreatedWithThePagesInThePageArea) {
  CreateForms();
  ASSERT_NE(fmClientInfo, nullptr);
  EXPECT_EQ(fmClientInfo->parentWidget(), fmWinMain->PageArea());
  EXPECT_FALSE(fmClientInfo->Showing());
  DestroyForms();
}

}  // namespace
}  // namespace vorn
