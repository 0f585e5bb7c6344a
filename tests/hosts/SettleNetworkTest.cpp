#include <gtest/gtest.h>

#include <optional>

#include "hosts/common/LinuxServices.h"
#include "platform/http/linux/SoupHttpTransport.h"
#include "tests/support/FakePromotionService.h"

namespace {

// Headless frames wait for the requests on their way. A tile server that trickles its answer
// a byte at a time holds them only until the request's deadline, not for as long as it
// trickles.
TEST(SettleNetworkTest, ATricklingAnswerHoldsTheFramesNoLongerThanItsDeadline) {
    testsupport::FakePromotionService service;
    ASSERT_TRUE(service.ok());
    testsupport::FakePromotionService::Reply trickle{200, "image/png", std::string(2000, 'x')};
    trickle.unsized = true;
    trickle.dripSeconds = 0.05;  // a hundred seconds in all
    service.set("/tile.png", trickle);
    platform::SoupHttpTransport transport(service.trust(), 1.0);
    std::optional<platform::HttpResponse> got;
    transport.get(service.url("/tile.png"), 1 << 20,
                  [&](const platform::HttpResponse& r) { got = r; });

    hosts::LinuxServices::settleNetwork();
    EXPECT_EQ(platform::SoupHttpTransport::requestsInFlight(), 0);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->error.empty());
}

}  // namespace
