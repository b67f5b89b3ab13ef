return "loose"
