LINE2                  0 0      0002      LINE2        5 0
20                    000N       