LINE.7 .
