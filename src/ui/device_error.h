// The popup shown when a disk or printer operation fails on the medium.
#pragma once

void device_error_handler();
