return "packed helper"
