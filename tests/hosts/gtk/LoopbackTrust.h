#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "hosts/gtk/GtkWebPageView.h"
#include "tests/support/FakePromotionService.h"

namespace testsupport {

// Has `view` trust the loopback server's certificate under both of its names: 127.0.0.1 (the
// maker's host in these tests) and localhost (a foreign host, the same server).
inline void trustLoopbackServer(hosts::GtkWebPageView& view, const FakePromotionService& server) {
    GError* error = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_pem(server.certificatePem().c_str(), -1, &error);
    ASSERT_TRUE(certificate) << (error ? error->message : "");
    view.allowCertificateForHost(certificate, "127.0.0.1");
    view.allowCertificateForHost(certificate, "localhost");
    g_object_unref(certificate);
}

}  // namespace testsupport
