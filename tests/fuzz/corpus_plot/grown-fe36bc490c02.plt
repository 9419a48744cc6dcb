LINE+0 +2 +2
0