// What the print program tells the editor it starts again: where the
// drawing went. It travels in the environment, so that the editor's
// arguments stay the schematic's name alone.
//
// The value is a word and one or two names, each ended by a line feed:
//   "printed\nPRINTER\n"            the printer took the job
//   "kept\nNAME.pdf\n"              no printer is set up; the PDF stays
//   "refused\nPRINTER\nNAME.pdf\n"  the printer did not take it; the PDF stays
//   "refused\nPRINTER\nNAME.pdf\nREASON\n"  the same, with the server's reason
#pragma once

constexpr const char* PRINT_RESULT_VARIABLE = "VELMORA_PRINT_RESULT";
