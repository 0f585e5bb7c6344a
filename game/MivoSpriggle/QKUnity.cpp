/*
 * Turns a message for the host into a notification named by its method alone, posted on the
 * notification centre that the services hold at that moment.
 */
#include "game/MivoSpriggle/QKUnity.h"

#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"

namespace game {

void QKUnity::sendMessageToGameObject(const std::string& object, const std::string& method,
                                      const std::string& message) {
    // The pointers borrow from the three strings, so they hold only until this call returns.
    hostSendMessage(object.c_str(), method.c_str(), message.c_str());
}

void hostSendMessage(const char* /*object*/, const char* method, const char* /*message*/) {
    if (!method) return;
    auto* notifications = platform::Services::current().notifications;
    if (!notifications) {
        platform::logWarning("Game", "No notification centre: the message %s reaches nobody",
                             method);
        return;
    }
    notifications->post(method);
}

}  // namespace game
