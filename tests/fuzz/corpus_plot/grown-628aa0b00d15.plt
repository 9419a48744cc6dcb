LINE
1



00
11

