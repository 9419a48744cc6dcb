// How failures met below this layer reach the user: the popup shown when a
// disk or printer operation fails on the medium, and the store's message
// when a record cannot be had.
#pragma once

void device_error_handler();
// Hands the store a handler that writes its message at the current text
// position.
void install_store_failure_report();
