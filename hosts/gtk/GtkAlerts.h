#pragma once

#include <functional>

#include "platform/alert/Alerts.h"

typedef struct _GtkWidget GtkWidget;

namespace hosts {

// Alerts as modal message dialogs over the game's window. Closing a dialog without a button
// counts as its last button (the one that changes least).
class GtkAlerts : public platform::Alerts {
public:
    // `beforeCallback` runs before a button reaches the game (it makes the GL context current).
    explicit GtkAlerts(std::function<void()> beforeCallback);
    ~GtkAlerts() override;

    void attach(GtkWidget* window);
    void show(const platform::Alert& alert, Clicked clicked) override;

private:
    std::function<void()> beforeCallback_;
    GtkWidget* window_ = nullptr;  // held
};

}  // namespace hosts
