// How failures met below this layer reach the user: the popup shown when a
// disk or printer operation fails on the medium, and the store's message
// when a record cannot be had.
#pragma once

// The popup for a failure with this errno; a full disk (ENOSPC, EDQUOT)
// is said to be full on a line of its own below the usual two.
void device_error_handler(int error = 0);
// Hands the store a handler that writes its message at the current text
// position.
void install_store_failure_report();
