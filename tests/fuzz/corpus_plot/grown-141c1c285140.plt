LINE2								0]
18