/*
 * Checks that the index status and the record status share one text form, by converting, printing
 * and parsing each value.
 */
#include <gtest/gtest.h>

#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/store/IndexStatus.hpp"

using zelt::DocumentStatus;
using zelt::IndexStatus;

// The index stores a record's status under the same raw text, and reads it back as itself.
TEST(IndexStatus, ARecordsStatusKeepsItsTextInTheIndex) {
    // The list is written by hand, so a new DocumentStatus has to be added here to be covered.
    for (const DocumentStatus status :
         {DocumentStatus::new_, DocumentStatus::unsupported, DocumentStatus::processing, DocumentStatus::processed,
          DocumentStatus::failed, DocumentStatus::locked, DocumentStatus::missing}) {
        const IndexStatus indexed = zelt::indexStatus(status);
        EXPECT_EQ(zelt::toString(indexed), zelt::toString(status));
        EXPECT_EQ(zelt::parse<IndexStatus>(zelt::toString(indexed)), indexed);
    }
    // These two parse although the list above has no such record status; unknown text gives
    // nullopt.
    EXPECT_EQ(zelt::parse<IndexStatus>("ignored"), IndexStatus::ignored);
    EXPECT_EQ(zelt::parse<IndexStatus>("duplicate"), IndexStatus::duplicate);
    EXPECT_EQ(zelt::parse<IndexStatus>("archived"), std::nullopt);
}
