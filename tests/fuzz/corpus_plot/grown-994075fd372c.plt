LINE
9 ..
