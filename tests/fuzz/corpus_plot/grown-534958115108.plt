LINE	1 0
7
5 4	R		4