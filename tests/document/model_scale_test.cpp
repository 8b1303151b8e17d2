// Metres per model unit follow the scale line the optimiser reads, through Document Setting too.
#include "document/model_scale.h"

#include <gtest/gtest.h>

#include "document/edit_dialogs.h"

namespace vornak {
namespace {

TEST(ModelScale, FollowsTheScaleLineOfOptTxt) {
  AppSettings app;
  MemoryProfile profile;
  ScriptedHost host;
  CDorvelDoc doc{app, profile, host};
  doc.OnNewDocument();
  host.onDialog = [](DialogModel& m) {
    auto& d = dynamic_cast<DocumentSettingDialog&>(m);
    d.modelSizeX = "35";
    return !d.Validate().has_value();
  };
  ASSERT_TRUE(doc.OnDocumentSetting());
  EXPECT_EQ(MetresPerUnit(doc), 35.0);
  const std::string opt = doc.m_pTreeInput->OptFileText(nullptr, false);
  EXPECT_NE(opt.find("35.00 35.00 35.00\t/scax,scay,scaz"), std::string::npos) << opt;
  doc.m_pTreeInput.reset();
  EXPECT_EQ(MetresPerUnit(doc), 35.0);
}

}  // namespace
}  // namespace vornak
