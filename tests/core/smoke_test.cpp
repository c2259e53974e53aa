#include <gtest/gtest.h>

#include "core/match/view.h"

// Picture names are what the simulator prints and the screens look up.
TEST(PictureNames, RoundTrip) {
  for (int n = 0; n <= 54; ++n) {
    const auto pic = rindel::Pic(n);
    EXPECT_EQ(rindel::picByName(rindel::picName(pic)), pic) << n;
  }
  EXPECT_EQ(rindel::picName(rindel::pieceStill(10, 'a')), "uitem1xa");
  EXPECT_EQ(rindel::picName(rindel::emptyTile(4)), "un4");
}
