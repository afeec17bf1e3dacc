#include "options/option_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "areas/main_record_fields.h"

namespace vxq::options {
namespace {

using areas::FieldType;

// Every field of the screen binds to a record field of a matching encoding, so a typo in
// a label or a wrong kind shows here rather than as a field that edits the wrong bytes.
TEST(OptionFields, EachBindsToARecordFieldOfItsEncoding) {
  struct Expect {
    OptionKind kind;
    FieldType type;
    int width;  // bytes; 0 for groups
  } expect[] = {
      {OptionKind::kPath, FieldType::kString, 65},
      {OptionKind::kText12, FieldType::kString, 13},
      {OptionKind::kText3, FieldType::kString, 4},
      {OptionKind::kText20, FieldType::kString, 21},
      {OptionKind::kYesNo, FieldType::kYesNo, 1},
      {OptionKind::kNumber99, FieldType::kInt16, 2},
      {OptionKind::kNumber999, FieldType::kInt16, 2},
      {OptionKind::kNumber9999, FieldType::kInt16, 2},
      {OptionKind::kNoYesAsk, FieldType::kGroup, 0},
      {OptionKind::kNoYesAll, FieldType::kGroup, 0},
      {OptionKind::kConferenceSort, FieldType::kChoice, 1},
      {OptionKind::kThreadSort, FieldType::kChoice, 1},
      {OptionKind::kPrinterPort, FieldType::kChoice, 1},
  };
  for (const OptionField& of : kOptionFields) {
    std::optional<areas::MainField> mf = areas::FindMainField(of.label);
    ASSERT_TRUE(mf.has_value()) << of.label;
    for (const Expect& e : expect) {
      if (e.kind != of.kind) continue;
      // The one 32-bit number of the screen is "Min. RAM free before smart swap".
      if (of.label == "Min. RAM free before smart swap") {
        EXPECT_EQ(mf->type, FieldType::kInt32) << of.label;
      } else {
        EXPECT_EQ(mf->type, e.type) << of.label;
        EXPECT_EQ(mf->width, e.width) << of.label;
      }
    }
  }
}

TEST(OptionFields, EveryOptionOnceInRowOrderWithinSections) {
  ASSERT_EQ(kOptionFields.size(), 80u);
  std::set<std::string_view> labels;
  int last_row = 0;
  for (const OptionField& of : kOptionFields) {
    EXPECT_GT(of.row, last_row) << of.label;
    last_row = of.row;
    EXPECT_TRUE(labels.insert(of.label).second) << of.label;
    for (const Heading& h : kHeadings) EXPECT_NE(of.row, h.row) << of.label;
    EXPECT_LT(of.row, kPageRows);
  }
  for (const areas::MainField& mf : areas::kMainFields) {
    if (!mf.label.empty()) {
      EXPECT_EQ(labels.count(mf.label), 1u) << mf.label;
    }
  }
  EXPECT_GE(OptionFieldId(kQuotePrefixLabel), 0);
  EXPECT_EQ(OptionFieldId("No such option"), -1);
}

}  // namespace
}  // namespace vxq::options
