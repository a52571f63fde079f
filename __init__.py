# Python started in the folder that holds this source tree, when the tree is
# named lpstage, imports the tree itself for `import lpstage`: it gives the
# module of python/lpstage.py, as an installed lpstage does.
from .python.lpstage import *  # noqa: F401,F403
from .python.lpstage import __all__, __doc__  # noqa: F401
