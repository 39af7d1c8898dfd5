// Starts the XML parser library once for the whole test program, as the
// application does for its whole run.
#include "import/XercesPlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class XercesEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { platform = std::make_unique<menc::XercesPlatform>(); }
  void TearDown() override { platform.reset(); }

private:
  std::unique_ptr<menc::XercesPlatform> platform;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);
} // namespace
