/*
 * Tests the reference counting of shared image records held through TSharedRef handles. Record
 * counts its FreeHandle calls in an int owned by the test, so each test can check that a record is
 * freed once, and only when its last handle goes away.
 */
#include "platform/shared_image.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

struct Record : TSharedImage {
    explicit Record(int* freed) : freed_(freed) {}
    // Only bumps the test's counter, so the int must outlive the record.
    void FreeHandle() override { ++*freed_; }
    int* freed_;
};

TEST(SharedImage, RecordLivesWhileAnyHandleHoldsIt) {
    int freed = 0;
    {
        auto first = TSharedRef<Record>::Make(&freed);
        EXPECT_EQ(first->RefCount(), 1);
        TSharedRef<Record> second = first;
        EXPECT_EQ(first->RefCount(), 2);
        first.Reset();
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(second->RefCount(), 1);
        // A move hands over the reference without changing the count and leaves the source handle
        // empty.
        TSharedRef<Record> moved = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(moved->RefCount(), 1);
    }
    EXPECT_EQ(freed, 1);
}

TEST(SharedImage, DropRefOfNullIsIgnored) {
    TSharedImage::DropRef(nullptr);
}

TEST(SharedImage, AssignmentReleasesTheOldRecord) {
    int freedA = 0, freedB = 0;
    auto a = TSharedRef<Record>::Make(&freedA);
    auto b = TSharedRef<Record>::Make(&freedB);
    // Assigning must free a's old record at once and add a second reference to b's.
    a = b;
    EXPECT_EQ(freedA, 1);
    EXPECT_EQ(b->RefCount(), 2);
    EXPECT_EQ(freedB, 0);
}

}  // namespace
}  // namespace fw
