/*
 * Creates the shared hook table on first use, hooks empty.
 */
#include "ui/UiLink.h"

UiLink& UiLink::get() {
    static UiLink link;
    return link;
}
