/*
 * Passes on-screen keyboard messages to the registered observers in the order they were added.
 * Observers are held by bare pointer, so each must remove itself before it is destroyed.
 */
#include "game/MivoSpriggle/QKKeyboard.h"

#include <algorithm>

namespace game {

QKKeyboard& QKKeyboard::shared() {
    static QKKeyboard keyboard;
    return keyboard;
}

void QKKeyboard::addObserver(Observer* observer) {
    // Null and repeated observers are dropped, so nobody hears a message twice.
    if (observer && !isObserved(observer)) observers_.push_back(observer);
}

void QKKeyboard::removeObserver(Observer* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool QKKeyboard::isObserved(const Observer* observer) const {
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

template <typename Call>
void QKKeyboard::send(Call call) {
    // A callback may add or remove observers, which would upset a loop over observers_ itself. The
    // check below skips one removed meanwhile, as it may be destroyed.
    const std::vector<Observer*> now = observers_;
    for (Observer* observer : now) {
        if (isObserved(observer)) call(*observer);
    }
}

void QKKeyboard::sendWillShow(const Change& change) {
    send([&](Observer& o) { o.keyboardWillShow(change); });
}

void QKKeyboard::sendDidShow() {
    send([](Observer& o) { o.keyboardDidShow(); });
}

void QKKeyboard::sendWillHide(const Change& change) {
    send([&](Observer& o) { o.keyboardWillBeHidden(change); });
}

void QKKeyboard::sendDidHide() {
    send([](Observer& o) { o.keyboardDidHide(); });
}

}  // namespace game
