#pragma once

#include <string>
#include <vector>

namespace game {

// A shuffle bag of names: each pass hands out every entry once in random order, and a new
// pass never starts with the last name of the previous one.
class ShuffleObj {
public:
    ShuffleObj() = default;
    explicit ShuffleObj(std::vector<std::string> objects);

    // The next name; "" only when the pool is empty. A pool of one name hands it out every
    // time (the exclusion of the last name would leave nothing).
    std::string getNextObject();
    // Extends the pool and starts a new pass.
    void addObjects(const std::vector<std::string>& objects);
    const std::vector<std::string>& allObjects() const { return allObjects_; }
    const std::vector<std::string>& objectBatch() const { return objectBatch_; }

private:
    void refill();
    void removeLast();

    std::vector<std::string> allObjects_;
    std::vector<std::string> objectBatch_;
    std::string lastObject_;
    bool hasLast_ = false;
};

}  // namespace game
