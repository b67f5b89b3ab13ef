print("a file no document shows")
