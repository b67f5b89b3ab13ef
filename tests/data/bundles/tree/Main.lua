Print("packed")
