// What the print program tells the editor it starts again: where the
// drawing went. It travels in the environment, so that the editor's
// arguments stay the schematic's name alone.
//
// The value is a word and one to three fields, each ended by a line feed;
// PATH is the kept page's full path:
//   "printed\nPRINTER\n"            the printer took the job
//   "kept\nPATH\n"                  no printer is set up; the PDF stays
//   "unanswered\nPATH\n"            no print server answers; the PDF stays
//   "failed\nPATH\nREASON\n"        the server answered with an error; the PDF stays
//   "refused\nPRINTER\nPATH\n"      the printer did not take it; the PDF stays
//   "refused\nPRINTER\nPATH\nREASON\n"  the same, with the server's reason
//   "unprinted\nREASON\n"           no page was made (the plot file could not be
//                                    read, the page not written)
#pragma once

constexpr const char* PRINT_RESULT_VARIABLE = "VELMORA_PRINT_RESULT";
