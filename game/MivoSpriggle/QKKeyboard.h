#pragma once

#include <vector>

namespace game {

// The on-screen keyboard as the parental gate hears of it: will-show, did-show, will-hide and
// did-hide, each show or hide with the keyboard's height and animation time. A desktop has no
// on-screen keyboard and sends nothing; a touch platform, or a test, sends them through the
// shared keyboard. Main thread only.
class QKKeyboard {
public:
    struct Change {
        double height = 0;       // points, in the gate's coordinates
        double duration = 0.25;  // seconds the keyboard takes to move
    };

    class Observer {
    public:
        virtual void keyboardWillShow(const Change& change) = 0;
        virtual void keyboardDidShow() = 0;
        virtual void keyboardWillBeHidden(const Change& change) = 0;
        virtual void keyboardDidHide() = 0;

    protected:
        ~Observer() = default;
    };

    static QKKeyboard& shared();

    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);
    bool isObserved(const Observer* observer) const;

    void sendWillShow(const Change& change);
    void sendDidShow();
    void sendWillHide(const Change& change);
    void sendDidHide();

private:
    // Each send goes to the observers registered when it starts that are still registered.
    template <typename Call>
    void send(Call call);

    std::vector<Observer*> observers_;
};

}  // namespace game
