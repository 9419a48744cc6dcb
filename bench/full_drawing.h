// A full drawing for benchmarks: all 299 components with 100 entities each
// and all 1799 connections with 4 wire segments each, built through the
// store's own append operations.
#pragma once

// Frees whatever the store holds, then fills it. The components lie on a
// grid inside the start view, so that regeneration draws every entity.
void build_full_drawing();

// The 640 x 480 screen with the menu kit's drawing window, and an empty
// drawing in the store.
void set_up_bench_screen();

constexpr int FULL_DRAWING_LINES_PER_COMPONENT = 80;
constexpr int FULL_DRAWING_ARCS_PER_COMPONENT = 12;
constexpr int FULL_DRAWING_TEXTS_PER_COMPONENT = 8;
constexpr int FULL_DRAWING_WIRES_PER_CONNECTION = 4;
