#pragma once

#include <string>

namespace game {

// The library's messages to its host: a tap on a tile, a web page appearing or closing, a
// link to another application. Each is posted on the main thread, synchronously, as a
// notification named by its method on the game's notification centre.
class QKUnity {
public:
    // The object name every library message is sent to.
    static constexpr const char* kGameObject = "MivoSpriggle";
    // Methods, which name the notifications the host posts.
    static constexpr const char* kOnPromoTap = "OnPromoTap";
    static constexpr const char* kInvokeOnWebViewWillAppear = "InvokeOnWebViewWillAppear";
    static constexpr const char* kInvokeOnWebViewDidDisappear = "InvokeOnWebViewDidDisappear";
    static constexpr const char* kOnWebViewCustomLink = "OnWebViewCustomLink";

    // Hands the three texts to the host (hostSendMessage), in this order.
    static void sendMessageToGameObject(const std::string& object, const std::string& method,
                                        const std::string& message);
};

// The host's end: posts a notification named `method`, with no sender and no user
// information, before it returns. The object name and the message are not passed on, as
// nothing in the game reads them. A null method posts nothing.
void hostSendMessage(const char* object, const char* method, const char* message);

}  // namespace game
