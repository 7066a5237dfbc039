// What the program hands to the system's handlers.
#include <gtest/gtest.h>

#include "shell/plugins.h"

namespace vyre::shell {
namespace {

// Fields are dropped by name, whatever the case and after percent-decoding: %61ttach is attach. A
// value does not matter, so subject=attach stays.
TEST(HandedOn, MailLosesItsAttachmentsAndKeepsTheRest) {
    // The query is put together again from the fields that remain: the empty one between &&
    // disappears, the question mark goes when no field is left, and a fragment such as #part is
    // kept.
    struct Case {
        const char* url;
        const char* handed_on;
    } cases[] = {
        {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
        {"mailto:a@example.com?subject=Hi&attachment=file:///home/u/.ssh/id_rsa&body=x",
         "mailto:a@example.com?subject=Hi&body=x"},
        {"mailto:a@example.com?ATTACH=/x&%61ttach=/y&Attachment=/z", "mailto:a@example.com"},
        {"mailto:a@example.com?attach", "mailto:a@example.com"},
        {"mailto:a@example.com?cc=b@example.com&&subject=attach", "mailto:a@example.com?cc=b@example.com&subject=attach"},
        {"mailto:a@example.com?attach=/x#part", "mailto:a@example.com#part"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        // Only mail has attachments.
        {"https://example.com/?attach=/etc/passwd", "https://example.com/?attach=/etc/passwd"},
        {"tel:+3312345678", "tel:+3312345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenerPlugin::handed_on(c.url), c.handed_on) << c.url;
}

// The scheme decides, and one that is merely unknown, such as x-scheme, is refused like file or
// javascript.
TEST(Opener, OnlyWebMailAndPhoneAddresses) {
    for (const char* ok : {"https://example.com/", "http://x.org", "mailto:a@b.c", "tel:+123"})
        EXPECT_TRUE(OpenerPlugin::may_open(ok)) << ok;
    // An empty string and a bare path have no scheme at all and are refused too.
    for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "x-scheme:foo", "",
                           "/usr/bin/xterm", "data:text/html,hi"})
        EXPECT_FALSE(OpenerPlugin::may_open(no)) << no;
}

}  // namespace
}  // namespace vyre::shell
