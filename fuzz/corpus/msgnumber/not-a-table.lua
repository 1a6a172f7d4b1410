g_msg = 3
