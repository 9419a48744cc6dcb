LINE 148.750                               
