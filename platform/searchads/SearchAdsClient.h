#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

// The platform's search-ads attribution source: did this install come from a search ad?
class SearchAdsClient {
public:
    // Error codes of an answer.
    static constexpr int kErrorUnknown = 0;  // worth asking again
    static constexpr int kErrorLimitAdTracking = 1;

    // The details (an object) when `error` is absent. May be called on any thread.
    using Answer = std::function<void(const Json& details, std::optional<int> error)>;

    virtual ~SearchAdsClient() = default;
    // Whether the platform has such a source at all.
    virtual bool isAvailable() const = 0;
    // Whether the source offers the attribution-details request.
    virtual bool offersAttributionDetails() const = 0;
    virtual void requestAttributionDetails(Answer answer) = 0;
};

// Keeps every request until the test answers it: the test double.
class ScriptedSearchAdsClient : public SearchAdsClient {
public:
    bool isAvailable() const override { return available; }
    bool offersAttributionDetails() const override { return offersDetails; }
    void requestAttributionDetails(Answer answer) override { pending.push_back(std::move(answer)); }

    // Answers the oldest open request; false when none is open.
    bool answer(const Json& details, std::optional<int> error = std::nullopt) {
        if (pending.empty()) return false;
        Answer next = std::move(pending.front());
        pending.erase(pending.begin());
        ++answered;
        next(details, error);
        return true;
    }
    int requests() const { return answered + int(pending.size()); }

    bool available = true;
    bool offersDetails = true;
    std::vector<Answer> pending;
    int answered = 0;
};

}  // namespace platform
