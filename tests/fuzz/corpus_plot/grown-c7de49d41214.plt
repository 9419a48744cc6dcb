LINE
44444LINE
4444ÿINE.