// Nconnections > Make Connection: the connection editor.
#pragma once

void edit_connections();
