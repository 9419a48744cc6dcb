LINE+0 +2 +2
2 2LINE+0 +2 +22 +2LINE+0 +2 +22 +2LINE+0 2 +2
2 2LINE+0 +2 +22 +2LINE+0 +2 +22 +2LINE+0 2 +2LINELINE+0 +2+2 +